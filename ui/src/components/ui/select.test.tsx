import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { expect, test, vi } from "vitest";

import { Select, SelectContent, SelectItem, SelectTrigger } from "./select";

function Fruit({ value, onValueChange, labels }: { value: string | null; onValueChange: (v: string | null) => void; labels?: Record<string, string> }) {
  return (
    <Select<string> value={value} onValueChange={onValueChange}>
      <SelectTrigger aria-label="Fruit" labels={labels} />
      <SelectContent>
        <SelectItem value="apple">Apple</SelectItem>
        <SelectItem value="pear">Pear</SelectItem>
        <SelectItem value="plum" disabled>
          Plum
        </SelectItem>
      </SelectContent>
    </Select>
  );
}

test("re-choosing the current item still reports it, once", async () => {
  const user = userEvent.setup();
  const chosen = vi.fn();
  render(<Fruit value="apple" onValueChange={chosen} />);
  await user.click(screen.getByRole("combobox", { name: "Fruit" }));
  await user.click(await screen.findByRole("option", { name: "Apple" }));
  expect(chosen).toHaveBeenCalledTimes(1);
  expect(chosen).toHaveBeenCalledWith("apple");
});

test("a disabled item cannot be chosen", async () => {
  // Skips the check that refuses to press an element without pointer events, to press it anyway.
  const user = userEvent.setup({ pointerEventsCheck: 0 });
  const chosen = vi.fn();
  render(<Fruit value="apple" onValueChange={chosen} />);
  await user.click(screen.getByRole("combobox", { name: "Fruit" }));
  await user.click(await screen.findByRole("option", { name: "Plum" }));
  expect(chosen).not.toHaveBeenCalled();
});

test.each([
  ["a value without a label shows its own text", "apple", undefined, "apple"],
  ["a value with a label shows the label", "pear", { pear: "Poire" }, "Poire"],
  ["a value that no item has still shows", "3dp", { "3dp": "3 decimal places" }, "3 decimal places"],
  ["no value shows nothing", null, undefined, ""],
])("%s", (_what, value, labels, shown) => {
  render(<Fruit value={value} onValueChange={() => {}} labels={labels} />);
  expect(screen.getByRole("combobox", { name: "Fruit" })).toHaveTextContent(new RegExp(`^${shown}$`));
});
