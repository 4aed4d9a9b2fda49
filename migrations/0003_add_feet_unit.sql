CREATE TABLE "sqlb_temp_table_1" (
    "axis_index" INTEGER NOT NULL CHECK ("axis_index" >= 0 AND "axis_index" < 8),
    "name" TEXT NOT NULL,
    "linear_offset" REAL NOT NULL,
    "linear_datum_preset" REAL NOT NULL,
    "linear_scale" REAL NOT NULL,
    "linear_angle_gage_pivot_distance" REAL,
    "axial_offset" REAL NOT NULL,
    "axial_datum_preset" REAL NOT NULL,
    "axial_scale" REAL NOT NULL,
    "axial_angle_gage_pivot_distance" REAL,
    "units" TEXT NOT NULL CHECK ("units" IN ('in', 'ft', 'mm', 'degrees')),
    "precision" TEXT NOT NULL CHECK ("precision" IN ('1dp', '2dp', '3dp')),
    "fractional_mode" TEXT NOT NULL CHECK ("fractional_mode" IN ('decimal', '16ths', '32nds', '64ths')),
    PRIMARY KEY ("axis_index")
) STRICT;

INSERT INTO "main"."sqlb_temp_table_1" (
    "axis_index", "name",
    "linear_offset", "linear_datum_preset", "linear_scale", "linear_angle_gage_pivot_distance",
    "axial_offset", "axial_datum_preset", "axial_scale", "axial_angle_gage_pivot_distance",
    "units", "precision", "fractional_mode"
)
SELECT
    "axis_index", "name",
    "linear_offset", "linear_datum_preset", "linear_scale", "linear_angle_gage_pivot_distance",
    "axial_offset", "axial_datum_preset", "axial_scale", "axial_angle_gage_pivot_distance",
    "units", "precision", "fractional_mode"
FROM "main"."axes";

PRAGMA defer_foreign_keys;
PRAGMA defer_foreign_keys = '1';

DROP TABLE "main"."axes";

ALTER TABLE "main"."sqlb_temp_table_1" RENAME TO "axes";
