CREATE TABLE app_config (
    key TEXT PRIMARY KEY NOT NULL,
    value TEXT
) STRICT;

CREATE TABLE axes (
    axis_index INTEGER PRIMARY KEY NOT NULL CHECK (axis_index >= 0 AND axis_index < 8),
    name TEXT NOT NULL,
    linear_offset REAL NOT NULL,
    linear_datum_preset REAL NOT NULL,
    linear_scale REAL NOT NULL,
    linear_angle_gage_pivot_distance REAL,
    axial_offset REAL NOT NULL,
    axial_datum_preset REAL NOT NULL,
    axial_scale REAL NOT NULL,
    axial_angle_gage_pivot_distance REAL,
    units TEXT NOT NULL CHECK (units IN ('in', 'mm', 'degrees')),
    precision TEXT NOT NULL CHECK (precision IN ('1dp', '2dp', '3dp')),
    fractional_mode TEXT NOT NULL CHECK (fractional_mode IN ('decimal', '16ths', '32nds', '64ths'))
) STRICT;

INSERT INTO axes VALUES
    (0, 'X', 0.0, 0.0, 1.0, NULL, 0.0, 90.0, 1.0, 215.9, 'in', '3dp', 'decimal'),
    (1, 'Y', 0.0, 0.0, 1.0, NULL, 0.0, 90.0, 1.0, 215.9, 'in', '3dp', 'decimal'),
    (2, 'Angle', 0.0, 0.0, 1.0, NULL, 0.0, 90.0, 1.0, 215.9, 'degrees', '3dp', 'decimal'),
    (3, 'Axis 4', 0.0, 0.0, 1.0, NULL, 0.0, 90.0, 1.0, 215.9, 'in', '3dp', 'decimal'),
    (4, 'Axis 5', 0.0, 0.0, 1.0, NULL, 0.0, 90.0, 1.0, 215.9, 'in', '3dp', 'decimal'),
    (5, 'Axis 6', 0.0, 0.0, 1.0, NULL, 0.0, 90.0, 1.0, 215.9, 'in', '3dp', 'decimal'),
    (6, 'Axis 7', 0.0, 0.0, 1.0, NULL, 0.0, 90.0, 1.0, 215.9, 'in', '3dp', 'decimal'),
    (7, 'Axis 8', 0.0, 0.0, 1.0, NULL, 0.0, 90.0, 1.0, 215.9, 'in', '3dp', 'decimal');
