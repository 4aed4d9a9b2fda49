import { Dialog, DialogContent, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Separator } from "@/components/ui/separator";
import { useAxisStore } from "@/stores/axis-store";

import { DeviceConnectionSection } from "./device-connection-section";
import { DisplaySettingsSection } from "./display-settings-section";

interface GlobalConfigDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

export function GlobalConfigDialog({ open, onOpenChange }: GlobalConfigDialogProps) {
  const numberAxesShown = useAxisStore((s) => s.numberAxesShown);
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      {/* One column no wider than the panel: a long port label is cut, never widens the content. */}
      <DialogContent className="max-h-[90vh] w-[80%] max-w-[36rem] grid-cols-[minmax(0,1fr)] overflow-y-auto sm:max-w-[36rem]">
        <DialogHeader>
          <DialogTitle>Global Configuration</DialogTitle>
        </DialogHeader>
        <div className="flex flex-col gap-4">
          <DeviceConnectionSection />
          <Separator />
          <DisplaySettingsSection numberAxesShown={numberAxesShown} />
        </div>
      </DialogContent>
    </Dialog>
  );
}
