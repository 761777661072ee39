// Injected into the page by veltrine-probe for the tests of files handed to
// the app from outside. It reports every event the page is given and, each
// time it changes, what the page shows: the report's title in the toolbar,
// the listed paths, the selected one and the status bar's message.
(() => {
  const report = (fields) =>
    fetch("/ipc/probe:report", { method: "POST", body: JSON.stringify(fields) }).catch(() => {});

  // Until the page's bridge is there the property stays unset, as in the
  // page itself, so that the shell keeps early events for the bridge.
  let pageHandler;
  const seen = (name, payload) => {
    report({ step: "event", name, payload });
    pageHandler(name, payload);
  };
  Object.defineProperty(window, "__veltrineEvent", {
    configurable: true,
    get: () => (pageHandler ? seen : undefined),
    set: (handler) => {
      pageHandler = handler;
    },
  });

  let last = "";
  function watch() {
    const rows = [...document.querySelectorAll(".document-row")];
    const shown = {
      step: "shown",
      title: document.querySelector(".toolbar-title")?.textContent ?? "",
      paths: rows.map((row) => row.dataset.path),
      selected: rows.find((row) => row.classList.contains("selected"))?.dataset.path ?? null,
      status: document.querySelector(".status-message")?.textContent ?? "",
    };
    const text = JSON.stringify(shown);
    if (text !== last) {
      last = text;
      report(shown);
    }
  }
  addEventListener("load", () => setInterval(watch, 100));
})();
