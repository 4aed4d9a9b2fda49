import { Target02Icon } from "@hugeicons/core-free-icons";
import { memo, useRef } from "react";

import { Button } from "@/components/ui/button";
import { ButtonGroup } from "@/components/ui/button-group";
import { Card, CardContent, CardTitle } from "@/components/ui/card";
import { Icon } from "@/components/ui/icon";
import { commandBindings } from "@/lib/bindings";
import { formatPosition, positionText } from "@/lib/format-position";
import type { RealAxis } from "@/lib/types";

import { AxisConfigPopover } from "./axis-config-popover";
import { AxisPositionDisplay } from "./axis-position-display";
import { AxisStatusBadges } from "./axis-status-badges";
import { usePositionFit } from "./use-position-fit";

function datum(index: number): void {
  // The datum shows through the configuration and position events; a refusal (no reading yet)
  // changes nothing on screen.
  commandBindings.datumAxis(index).catch((error: unknown) => console.error("Datum failed:", error));
}

// A card whose axis did not change is not rendered again when another axis moves.
export const AxisCard = memo(function AxisCard({ index, axis }: { index: number; axis: RealAxis }) {
  const row = useRef<HTMLDivElement>(null);
  const name = useRef<HTMLDivElement>(null);
  const buttons = useRef<HTMLDivElement>(null);
  const position = useRef<HTMLDivElement>(null);
  usePositionFit({ row, name, buttons, position }, positionText(formatPosition(axis)).replace(/\d/g, "0"));
  return (
    <Card className="h-full w-full gap-0 py-0 transition-all" style={{ containerType: "size" }}>
      <CardContent
        className="flex h-full items-center"
        style={{ paddingInline: "clamp(8px, 3cqw, 24px)", paddingBlock: "clamp(4px, 2cqh, 16px)" }}
      >
        <div ref={row} className="flex w-full items-center justify-between" style={{ gap: "clamp(4px, 1.5cqh, 10px)" }}>
          <div className="flex min-w-0 flex-col overflow-hidden" style={{ gap: "clamp(2px, 1cqh, 6px)" }}>
            <CardTitle
              ref={name}
              className="truncate"
              style={{ fontSize: "clamp(1rem, 18cqh, 3rem)", lineHeight: 1.1 }}
            >
              {axis.name}
            </CardTitle>
            <AxisStatusBadges status={axis.status} />
          </div>
          <div className="flex shrink-0 items-center" style={{ gap: "clamp(2px, 1.5cqh, 8px)" }}>
            <AxisPositionDisplay ref={position} axis={axis} />
            <ButtonGroup ref={buttons}>
              <Button
                size="sm"
                onClick={() => datum(index)}
                style={{
                  height: "clamp(2rem, 28cqh, 3rem)",
                  fontSize: "clamp(0.75rem, 10cqh, 1rem)",
                  paddingInline: "clamp(0.75rem, 11cqh, 1.25rem)",
                }}
              >
                <Icon icon={Target02Icon} strokeWidth={2} data-icon="inline-start" />
                Datum
              </Button>
              <AxisConfigPopover index={index} axis={axis} />
            </ButtonGroup>
          </div>
        </div>
      </CardContent>
    </Card>
  );
});
