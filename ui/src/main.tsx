import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { invoke } from "./bridge";
import { createPage } from "./page";
import { startPdfWorker } from "./preview/pdfjs";
import "./styles.css";

const page = createPage(invoke);
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App page={page} />
  </StrictMode>,
);

startPdfWorker();
