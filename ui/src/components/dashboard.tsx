import { Settings02Icon } from "@hugeicons/core-free-icons";
import { useEffect, useRef, useState } from "react";

import { Button } from "@/components/ui/button";
import { ButtonGroup } from "@/components/ui/button-group";
import { Icon } from "@/components/ui/icon";
import { columnCount } from "@/lib/dashboard-layout";
import { useAxisStore } from "@/stores/axis-store";

import { AxisCard } from "./axis-card";
import { GlobalConfigDialog } from "./global-config-dialog";
import { UnitsToggleButton } from "./units-toggle-button";

const kResizeDebounceMs = 16;

function useDebouncedContentSize(element: React.RefObject<HTMLElement | null>) {
  const [size, setSize] = useState({ width: 0, height: 0 });
  useEffect(() => {
    const target = element.current;
    if (!target) return;
    let pending: ReturnType<typeof setTimeout> | undefined;
    const observer = new ResizeObserver((entries) => {
      const last = entries[entries.length - 1];
      if (!last) return;
      const { width, height } = last.contentRect;
      clearTimeout(pending);
      pending = setTimeout(() => setSize({ width, height }), kResizeDebounceMs);
    });
    observer.observe(target);
    return () => {
      clearTimeout(pending);
      observer.disconnect();
    };
  }, [element]);
  return size;
}

export function Dashboard() {
  const axes = useAxisStore((s) => s.axes);
  const numberAxesShown = useAxisStore((s) => s.numberAxesShown);
  const [configOpen, setConfigOpen] = useState(false);
  const grid = useRef<HTMLDivElement>(null);
  const size = useDebouncedContentSize(grid);

  const shown = axes.slice(0, numberAxesShown);
  const columns = columnCount(size.width, size.height, numberAxesShown);
  const rows = Math.max(1, Math.ceil(shown.length / columns));

  return (
    <div className="flex h-screen w-full flex-col overflow-hidden bg-background p-2 sm:p-3 md:p-4 lg:p-6">
      <div className="mx-auto flex w-full max-w-7xl shrink-0 justify-end pb-3">
        <ButtonGroup>
          <UnitsToggleButton />
          <Button variant="outline" size="sm" onClick={() => setConfigOpen(true)}>
            <Icon icon={Settings02Icon} strokeWidth={2} data-icon="inline-start" />
            Configuration
          </Button>
        </ButtonGroup>
      </div>
      <div
        ref={grid}
        data-testid="axis-grid"
        data-columns={columns}
        className="mx-auto grid min-h-0 w-full max-w-7xl flex-1 gap-2 overflow-y-auto p-0.5 sm:gap-3"
        style={{
          gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
          gridTemplateRows: `repeat(${rows}, minmax(0, 1fr))`,
        }}
      >
        {shown.map((axis, index) => (
          <AxisCard key={`${axis.name}-${index}`} index={index} axis={axis} />
        ))}
      </div>
      <GlobalConfigDialog open={configOpen} onOpenChange={setConfigOpen} />
    </div>
  );
}
