import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { SheetFrame } from "./SheetFrame";

afterEach(cleanup);

it("closes on the backdrop and the close button, not on the card", () => {
  const onClose = vi.fn();
  render(
    <SheetFrame label="Rename spot ink" onClose={onClose}>
      <p>body</p>
    </SheetFrame>,
  );
  const dialog = screen.getByRole("dialog", { name: "Rename spot ink" });
  expect(dialog.getAttribute("aria-modal")).toBe("true");
  fireEvent.mouseDown(screen.getByText("body"));
  fireEvent.mouseDown(dialog);
  expect(onClose).not.toHaveBeenCalled();
  fireEvent.mouseDown(dialog.parentElement!);
  fireEvent.click(screen.getByRole("button", { name: "Close" }));
  expect(onClose).toHaveBeenCalledTimes(2);
});

it("has no close button when it cannot be closed", () => {
  render(
    <SheetFrame label="Software Update">
      <p>busy</p>
    </SheetFrame>,
  );
  expect(screen.queryByRole("button", { name: "Close" })).toBeNull();
  fireEvent.mouseDown(screen.getByRole("dialog").parentElement!);
});
