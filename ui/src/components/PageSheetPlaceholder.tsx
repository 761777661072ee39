import type { PageInfo } from "../report";

/**
 * The page view's place in the viewer: a blank sheet in the page's
 * proportions, named by document and page, until the page is drawn here.
 */
export function PageSheetPlaceholder({
  fileName,
  pageNumber,
  page,
}: {
  fileName: string;
  pageNumber: number;
  page: PageInfo | null;
}) {
  const box = page?.crop_box;
  const portrait = !box || box.height >= box.width;
  const ratio = box && box.width > 0 && box.height > 0 ? box.width / box.height : 210 / 297;
  const rotated = page ? page.rotation % 180 !== 0 : false;
  const aspect = rotated ? 1 / ratio : ratio;
  return (
    <div className="pdf-viewer page-view-slot" data-page-number={pageNumber}>
      <div
        className={portrait !== rotated ? "pdf-sheet portrait" : "pdf-sheet landscape"}
        style={{ aspectRatio: String(aspect) }}
        aria-label={`${fileName}, page ${pageNumber}`}
        role="img"
      >
        <span className="pdf-sheet-name">{fileName}</span>
        <span className="pdf-sheet-page">Page {pageNumber}</span>
      </div>
    </div>
  );
}
