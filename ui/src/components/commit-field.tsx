import { useRef, type KeyboardEvent } from "react";

import { InputGroup, InputGroupAddon, InputGroupInput } from "@/components/ui/input-group";

interface CommitFieldProps {
  id: string;
  label: string;
  type: "text" | "number";
  step?: string;
  initialText: string;
  /**
   * Called when the field loses the focus with a text other than the one it last held. Returns
   * false to refuse the text: the field then shows `restoreText()` again.
   */
  onCommit: (text: string, input: HTMLInputElement) => boolean;
  restoreText: () => string;
}

/** A labelled text or number field that commits when it loses the focus; Enter only blurs it. */
export function CommitField({ id, label, type, step, initialText, onCommit, restoreText }: CommitFieldProps) {
  // The text the field opened with, then the text of its last commit: tabbing through a field
  // that nobody edited sends nothing, so a stored value never goes through a rounding round trip.
  const baseline = useRef(initialText);

  const commit = (input: HTMLInputElement) => {
    const text = input.value;
    const badInput = type === "number" && input.validity.badInput;
    if (!badInput && text === baseline.current) return;
    if (badInput || !onCommit(text, input)) {
      input.value = restoreText();
      baseline.current = input.value;
      return;
    }
    baseline.current = text;
  };

  const blurOnEnter = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") event.currentTarget.blur();
  };

  return (
    <InputGroup>
      <InputGroupAddon>
        <label htmlFor={id} className="cursor-text">
          {label}
        </label>
      </InputGroupAddon>
      <InputGroupInput
        id={id}
        type={type}
        step={step}
        defaultValue={initialText}
        className="text-right"
        onBlur={(event) => commit(event.currentTarget)}
        onKeyDown={blurOnEnter}
      />
    </InputGroup>
  );
}
