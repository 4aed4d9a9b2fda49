import { ArrowReloadHorizontalIcon } from "@hugeicons/core-free-icons";
import { useMemo } from "react";

import { Button } from "@/components/ui/button";
import { Icon } from "@/components/ui/icon";
import { commandBindings } from "@/lib/bindings";
import { toggleChanges, toggleLabel, toggleSet } from "@/lib/units-toggle";
import { useAxisStore } from "@/stores/axis-store";

export function UnitsToggleButton() {
  const axes = useAxisStore((s) => s.axes);
  const set = useMemo(() => toggleSet(axes), [axes]);

  const toggle = async () => {
    const changes = toggleChanges(toggleSet(useAxisStore.getState().axes));
    // Failures are left alone: the cards change only when the units events arrive.
    await Promise.allSettled(
      changes.map((change) => commandBindings.updateAxisUnits(change.index, change.units)),
    );
  };

  return (
    <Button variant="outline" size="sm" onClick={() => void toggle()}>
      <Icon icon={ArrowReloadHorizontalIcon} strokeWidth={2} data-icon="inline-start" />
      {toggleLabel(set)}
    </Button>
  );
}
