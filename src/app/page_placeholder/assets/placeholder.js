// A stand-in for the page: it answers the core's menu events with the open
// dialogs, so that a build without the real page is still usable.
const status = document.getElementById("status");
const list = document.getElementById("paths");

async function invoke(name, args = {}) {
  const response = await fetch(`/ipc/${name}`, { method: "POST", body: JSON.stringify(args) });
  const body = await response.json();
  if (!response.ok) throw new Error(String(body));
  return body;
}

function show(paths) {
  list.replaceChildren(...paths.map((path) => Object.assign(document.createElement("li"), { textContent: path })));
  status.textContent = `${paths.length} ${paths.length === 1 ? "PDF" : "PDFs"} chosen.`;
}

async function choose(command) {
  try {
    const paths = await invoke(command);
    if (paths) show(paths);
  } catch (error) {
    status.textContent = error.message;
  }
}

window.__veltrineEvent = (name, payload) => {
  if (name === "veltrine://open") choose("choose_pdfs");
  else if (name === "veltrine://open-folder") choose("choose_folder_pdfs");
  else if (name === "veltrine://drop-pdfs") {
    if (payload && payload.Ok) show(payload.Ok);
    else if (payload && payload.Err) status.textContent = payload.Err;
  }
};
