import { render, screen } from "@testing-library/react";

test("renders", () => {
  render(<div>Tarvimox Scalvue</div>);
  expect(screen.getByText("Tarvimox Scalvue")).toBeInTheDocument();
});
