import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DocumentInspection, PageInfo } from "../report";
import { a4Page, colorRegion, emptyReport, spotPath } from "../testing/reportFixture";
import { InspectorPanels } from "./Inspector";

afterEach(cleanup);

function show(report: DocumentInspection | null, page: PageInfo | null = report?.pages[0] ?? null) {
  const onRename = vi.fn();
  const onShowObject = vi.fn();
  const view = render(<InspectorPanels report={report} page={page} onRename={onRename} onShowObject={onShowObject} />);
  const rerender = (next: DocumentInspection) =>
    view.rerender(
      <InspectorPanels report={next} page={next.pages[0] ?? null} onRename={onRename} onShowObject={onShowObject} />,
    );
  return { onRename, onShowObject, rerender };
}

const openTab = (name: string) => fireEvent.click(screen.getByRole("tab", { name }));
const section = (name: string) => screen.getByRole("region", { name });
const propertyValue = (scope: HTMLElement, label: string) =>
  [...scope.querySelectorAll(".property")].find((row) => row.querySelector(".property-label")?.textContent === label)
    ?.querySelector(".property-value")?.textContent ?? null;

describe("the inspector column", () => {
  it("without a report shows the placeholder and no tabs", () => {
    show(null);
    expect(screen.getByText("No selection")).toBeTruthy();
    expect(screen.getByText("Open a PDF to view its properties.")).toBeTruthy();
    expect(screen.queryByRole("tablist")).toBeNull();
  });

  it("starts on Overview, with four tabs of which one is selected", () => {
    show(emptyReport());
    const tabs = within(screen.getByRole("tablist", { name: "Inspector sections" })).getAllByRole("tab");
    expect(tabs.map((tab) => [tab.textContent, tab.getAttribute("aria-selected")])).toEqual([
      ["Overview", "true"],
      ["Inks", "false"],
      ["Assets", "false"],
      ["Checks", "false"],
    ]);
    expect(screen.getByRole("tabpanel").getAttribute("aria-labelledby")).toBe(tabs[0].id);
  });

  it("shows every section's empty note for a report with nothing in it", () => {
    show(emptyReport());
    for (const text of [
      "No document output intent.",
      "No embedded page or artwork ICC profiles found.",
      "No references found.",
      "No standard metadata fields found.",
    ]) {
      expect(screen.getByText(text)).toBeTruthy();
    }
    expect(propertyValue(section("Document"), "PDF/X claim")).toBe("None");
    openTab("Inks");
    for (const text of ["No CMYK found.", "No spot inks found.", "No solid colours found."]) {
      expect(screen.getByText(text)).toBeTruthy();
    }
    openTab("Assets");
    for (const text of ["No font resources found.", "No images found."]) {
      expect(screen.getByText(text)).toBeTruthy();
    }
  });
});

describe("Overview", () => {
  it("names an output intent once when identifier, condition and info agree", () => {
    show(
      emptyReport({
        output_intents: [
          {
            subtype: "GTS_PDFX",
            identifier: "FOGRA39",
            condition: "FOGRA39",
            info: "FOGRA39",
            registry: "http://www.color.org",
            embedded_profile: true,
            external_profile: false,
            profile: {
              description: "Coated FOGRA39 (ISO 12647-2:2004)",
              color_space: "CMYK",
              device_class: "prtr",
              version: "2.1.0",
              size_bytes: 654888,
              fingerprint: "ab",
            },
          },
          {
            subtype: null,
            identifier: null,
            condition: null,
            info: null,
            registry: null,
            embedded_profile: false,
            external_profile: false,
            profile: null,
          },
        ],
      }),
    );
    const cards = [...section("Colour profiles").querySelectorAll(".profile-card")].map((card) =>
      [...card.children].map((line) => line.textContent),
    );
    expect(cards).toEqual([
      [
        "FOGRA39",
        "ICC: Coated FOGRA39 (ISO 12647-2:2004)",
        "Embedded ICC profile · CMYK · ICC v2.1.0 · GTS_PDFX",
        "Registry: http://www.color.org",
      ],
      ["Output intent 2", "Profile not embedded"],
    ]);
  });

  it("spells page default roles apart and lists their pages", () => {
    const profile = { description: null, color_space: "CMYK", device_class: "prtr", version: "4.3.0", size_bytes: 1, fingerprint: "f" };
    show(
      emptyReport({
        icc_based_profiles: [
          { role: "DefaultCMYK", pages: [1, 2], profile },
          { role: "ICCBased", pages: [3], profile: { ...profile, description: "sRGB", color_space: "RGB", version: null } },
        ],
      }),
    );
    const cards = [...section("Colour profiles").querySelectorAll(".profile-card")].map((card) => card.textContent);
    expect(cards).toEqual([
      "Unnamed ICC profileDefault CMYK · Pages 1, 2 · CMYK · ICC v4.3.0",
      "sRGBICCBased artwork · Page 3 · RGB",
    ]);
  });

  it.each([
    [a4Page(1, { user_unit: 2, rotation: 90 }), { "User unit": "2", Rotation: "90°" }],
    [a4Page(1), { "User unit": null, Rotation: null }],
  ])("geometry rows of user unit and rotation %#", (page, expected) => {
    show(emptyReport({ pages: [page] }), page);
    const geometry = section("Page 1");
    expect(geometry.querySelector(".section-tag")?.textContent).toBe("GEOMETRY");
    expect(propertyValue(geometry, "Trim")).toBe("Not defined");
    for (const [label, value] of Object.entries(expected)) expect(propertyValue(geometry, label)).toBe(value);
  });

  it("shows the bleed from trim in the order top, right, bottom, left", () => {
    const page = a4Page(1, {
      trim_box: { x: 9, y: 9, width: 595.276, height: 841.89 },
      bleed_box: { x: 0, y: 0, width: 613.276, height: 859.89 },
      bleed_margins: { top_mm: 3.175, right_mm: 3, bottom_mm: 2, left_mm: 1 },
    });
    show(emptyReport({ pages: [page] }), page);
    const values = [...document.querySelectorAll(".bleed-value")].map((value) => value.textContent);
    expect(values).toEqual(["TOP3.2 mm", "RIGHT3 mm", "BOTTOM2 mm", "LEFT1 mm"]);
    expect(propertyValue(section("Page 1"), "Media")).toBe("210 mm × 297 mm");
  });

  it("reads the metadata claims and hides empty fields behind the Info disclosure", () => {
    const report = emptyReport();
    report.metadata = {
      ...report.metadata,
      producer: "GPL Ghostscript 10.00.0",
      title: "",
      xmp_present: true,
      xmp_fields: { "pdfaid:part": "2", "pdfaid:conformance": "B", "pdfuaid:part": "1", "dc:title": "Spring flyer" },
    };
    show(report);
    const metadata = section("Document metadata");
    expect(propertyValue(metadata, "PDF/A claim")).toBe("PDF/A-2b");
    expect(propertyValue(metadata, "PDF/UA claim")).toBe("PDF/UA-1");
    expect(propertyValue(metadata, "Title")).toBe("Spring flyer");
    expect(propertyValue(metadata, "Producer")).toBeNull();
    fireEvent.click(screen.getByText("Document Info fields"));
    const details = metadata.querySelector("details")!;
    details.open = true;
    fireEvent(details, new Event("toggle"));
    expect(propertyValue(metadata, "Producer")).toBe("GPL Ghostscript 10.00.0");
    expect(screen.queryByText("No standard metadata fields found.")).toBeNull();
  });
});

function openDisclosure(summaryText: string | RegExp) {
  const details = screen.getByText(summaryText).closest("details")!;
  details.open = true;
  fireEvent(details, new Event("toggle"));
  return details;
}

describe("Inks", () => {
  const inks = emptyReport({
    color_spaces: ["DeviceCMYK", "Separation"],
    spot_inks: [
      { name: "Gold", kind: "Separation", pages: [1], other_alternates: [], alternate: { space: "CMYK", components: [0, 0.2, 0.8, 0.1] } },
      { name: "Lab Red", kind: "Separation", pages: [1, 2], other_alternates: [], alternate: { space: "Lab", components: [50, 60, 40] } },
    ],
    spot_paths: Array.from({ length: 45 }, (_, index) => spotPath("Gold", 1, { line_width_pt: index === 0 ? 0.5 : null })),
  });

  it("shows CMYK badges, swatches by alternate and a hatched swatch without a preview", () => {
    show(inks);
    openTab("Inks");
    expect([...document.querySelectorAll(".process-badge")].map((badge) => badge.textContent)).toEqual(["C", "M", "Y", "K"]);
    expect(screen.getByTitle("Alternate CMYK · #e6b82e")).toBeTruthy();
    const hatched = screen.getByTitle("No alternate preview");
    expect(hatched.textContent).toBe("S");
    expect(screen.getByText("Separation · Pages 1, 2")).toBeTruthy();
  });

  it("selects a spot, lists 40 of its 45 paths and renames it; a Lab alternate is named", () => {
    const { onRename, onShowObject } = show(inks);
    openTab("Inks");
    fireEvent.click(screen.getByText("Lab Red"));
    expect(propertyValue(section("Selected spot"), "Alternate")).toBe("Lab");
    expect(screen.queryByText(/Located paths/)).toBeNull();

    fireEvent.click(screen.getByText("Gold"));
    const details = openDisclosure("Located paths (45)");
    const rows = details.querySelectorAll(".evidence-row");
    expect(rows).toHaveLength(40);
    // A fill has no line width, whatever the record holds.
    expect(rows[0].textContent).toBe("Page 1 · fillTint 100% · 7.1 × 7.1 mm at x 3.5, y 3.5 mm · Overprint offShow");
    expect(screen.getByText("40 of 45 shown")).toBeTruthy();

    fireEvent.click(rows[0]);
    expect(onShowObject).toHaveBeenCalledWith({ page: 1, bbox: inks.spot_paths[0].bbox, label: "Gold", tone: "purple" });
    fireEvent.click(screen.getByRole("button", { name: "Rename spot…" }));
    expect(onRename).toHaveBeenCalledWith("Gold");
  });

  it("keeps the selected spot for a file of the same name, and drops it for another", () => {
    const { rerender } = show(inks);
    openTab("Inks");
    fireEvent.click(screen.getByText("Gold"));
    rerender({ ...inks });
    expect(screen.queryByRole("region", { name: "Selected spot" })).not.toBeNull();
    rerender({ ...inks, file_name: "other.pdf" });
    expect(screen.queryByRole("region", { name: "Selected spot" })).toBeNull();
    rerender({ ...inks });
    expect(screen.queryByRole("region", { name: "Selected spot" })).toBeNull();
  });

  it("forgets the selected spot when the user leaves the tab", () => {
    show(inks);
    openTab("Inks");
    fireEvent.click(screen.getByText("Gold"));
    openTab("Assets");
    openTab("Inks");
    expect(screen.queryByRole("region", { name: "Selected spot" })).toBeNull();
  });

  it("cuts 30 solid colours to 28 and locates regions by rounded value", () => {
    const colors = Array.from({ length: 30 }, (_, index) => ({
      label: `Gray ${index}%`,
      space: "Gray",
      components: [index / 100],
      pages: [1],
    }));
    colors[0] = { label: "CMYK 50%", space: "CMYK", components: [0.499, 0, 0, 0], pages: [1] };
    const report = emptyReport({
      colors,
      color_regions: [
        colorRegion("CMYK", [0.501, 0, 0, 0]),
        ...Array.from({ length: 44 }, () => colorRegion("CMYK", [0.5, 0, 0, 0], { paint: "Stroke" })),
        colorRegion("Gray", [0.01]),
      ],
    });
    const { onShowObject } = show(report);
    openTab("Inks");
    const solid = section("Solid colours");
    expect(solid.querySelector(".section-tag")?.textContent).toBe("30");
    expect(solid.querySelectorAll(".color-row")).toHaveLength(28);
    expect(screen.getByText("28 of 30 shown")).toBeTruthy();
    expect(screen.getByRole("img", { name: "Preview #333333" })).toBeTruthy();

    const details = openDisclosure("45 located");
    expect(details.querySelectorAll(".evidence-row")).toHaveLength(40);
    expect(within(details).getByText("40 of 45 shown")).toBeTruthy();
    fireEvent.click(details.querySelectorAll(".evidence-row")[1]);
    expect(onShowObject).toHaveBeenCalledWith(expect.objectContaining({ label: "CMYK 50%", tone: "amber" }));
    expect(screen.getByText("1 located")).toBeTruthy();
  });
});

describe("Assets", () => {
  it("lists fonts by embedding and images, with rows without a box disabled", () => {
    const report = emptyReport({
      fonts: [
        { name: "Helvetica", subtype: null, embedded: false, pages: [1] },
        { name: "Minion", subtype: null, embedded: true, pages: [1, 2] },
        { name: "Odd", subtype: null, embedded: null, pages: [2] },
      ],
      images: [
        { page: 2, name: "Im0", width_px: 2480, height_px: 3508, color_space: "DeviceCMYK", effective_ppi_x: 299.6, inline: false, bits_per_component: 8, image_mask: false, effective_ppi_y: 300.4, bbox: { x: 0, y: 0, width: 595, height: 842 } },
        { page: 1, name: "Im1", width_px: 16, height_px: 16, color_space: null, effective_ppi_x: null, inline: false, bits_per_component: 8, image_mask: false, effective_ppi_y: 72, bbox: null },
      ],
    });
    const { onShowObject } = show(report);
    openTab("Assets");
    expect([...section("Fonts").querySelectorAll(".row-detail")].map((row) => row.textContent)).toEqual([
      "Not embedded · Page 1",
      "Embedded · Pages 1, 2",
      "Embedding unknown · Page 2",
    ]);
    const [placed, unplaced] = section("Image placements").querySelectorAll<HTMLButtonElement>(".resource-button");
    expect(placed.textContent).toBe("2480 × 3508 px · 300 × 300 ppiPage 2 · /Im0 · DeviceCMYK");
    expect(unplaced.textContent).toBe("16 × 16 px · PPI unavailablePage 1 · /Im1 · Color space unknown");
    expect(unplaced.disabled).toBe(true);
    fireEvent.click(unplaced);
    expect(onShowObject).not.toHaveBeenCalled();
    fireEvent.click(placed);
    expect(onShowObject).toHaveBeenCalledWith({ page: 2, bbox: report.images[0].bbox, label: "/Im0", tone: "blue" });
  });
});
