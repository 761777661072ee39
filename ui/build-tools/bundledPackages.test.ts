import { describe, expect, it } from "vitest";
import { packageOfModule } from "./bundledPackages";

describe("packageOfModule", () => {
  it.each([
    ["/w/ui/node_modules/react/cjs/react.production.js", "react"],
    ["/w/ui/node_modules/@tanstack/react-virtual/dist/esm/index.js", "@tanstack/react-virtual"],
    ["/w/ui/node_modules/a/node_modules/scheduler/index.js", "scheduler"],
    ["\0/w/ui/node_modules/react/index.js?commonjs-exports", "react"],
    ["C:\\w\\ui\\node_modules\\react-dom\\index.js", "react-dom"],
    ["/w/ui/src/App.tsx", null],
    ["/w/ui/node_modules/@scope", null],
  ])("%s", (id, name) => {
    expect(packageOfModule(id)).toBe(name);
  });
});
