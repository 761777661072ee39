import { describe, expect, it } from "vitest";
// @ts-expect-error: a plain Node script, without type declarations
import { continuation, copyrightStatements } from "./writeCopyright.mjs";

describe("copyrightStatements", () => {
  it.each([
    ["MIT License\n\nCopyright (c) 2021 A. Author\n\nPermission is hereby granted", ["Copyright (c) 2021 A. Author"]],
    ["// Copyright 2014 PDFium Authors.\n// All rights reserved.\n//\n// Redistribution", ["Copyright 2014 PDFium Authors. All rights reserved."]],
    ["Copyright [yyyy] [name of copyright owner]\n\nLicensed under", []],
    ["Copyright (C) 1989, 1991 Free Software Foundation, Inc.\nEveryone is permitted to copy and distribute verbatim copies of this license document", []],
    ["Copyright (c) 2026 Lucide\n\nISC\n\nCopyright (c) 2013 Cole Bemis", ["Copyright (c) 2026 Lucide", "Copyright (c) 2013 Cole Bemis"]],
    ["No statement here.", []],
  ])("%j", (text, statements) => {
    expect(copyrightStatements(text)).toEqual(statements);
  });
});

describe("continuation", () => {
  it("indents each line and marks blank ones with a dot", () => {
    expect(continuation("\nFirst line  \n\nsecond\r\n")).toBe(" First line\n .\n second");
  });
});
