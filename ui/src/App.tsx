import { DocumentsSection } from "./components/DocumentsSection";
import { ExportSheet } from "./components/ExportSheet";
import { RenameSheet } from "./components/RenameSheet";
import { PagesSection } from "./preview/PagesSection";
import { StatusBar } from "./components/StatusBar";
import { Toolbar } from "./components/Toolbar";
import { UpdateSheet } from "./components/UpdateSheet";
import { Viewer } from "./components/Viewer";
import { Inspector } from "./inspector/Inspector";
import { PageContext, type Page, usePageState } from "./page";
import { useStartup } from "./useStartup";

export function App({ page }: { page: Page }) {
  useStartup(page);
  return (
    <PageContext.Provider value={page}>
      <Window />
    </PageContext.Provider>
  );
}

function Window() {
  const inspectorVisible = usePageState((state) => state.inspectorVisible);
  return (
    <div className="app-window">
      <Toolbar />
      <div className={inspectorVisible ? "main-grid" : "main-grid inspector-hidden"}>
        <aside className="sidebar" aria-label="Documents and pages">
          <DocumentsSection />
          <PagesSection />
        </aside>
        <Viewer />
        {inspectorVisible && <Inspector />}
      </div>
      <StatusBar />
      <RenameSheet />
      <ExportSheet />
      <UpdateSheet />
    </div>
  );
}
