import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { invoke, invokeBytes } from "./bridge";
import { prepareNameFit } from "./components/useNameFit";
import { prepareNumberFormats } from "./format";
import { createPage } from "./page";
import { startPdfWorker } from "./preview/pdfjs";
import "./styles.css";

const page = createPage(invoke, undefined, undefined, undefined, invokeBytes);
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App page={page} />
  </StrictMode>,
);

startPdfWorker();

// What the first batch would otherwise pay for on its first frames, done
// while the page waits for the user.
const whenIdle = window.requestIdleCallback ?? ((work: () => void) => window.setTimeout(work, 200));
whenIdle(() => {
  prepareNumberFormats();
  prepareNameFit();
});
