// Injected into the page by veltrine-probe for the separations test: reports,
// each time it changes, whether the page shows its document, whether the
// separations view is on, how much ink the composite canvas holds (its
// pixels sampled, those darker than paper counted), the plates listed,
// whether a render is on its way and the length the plates' answer
// declared, which the page sizes its reading by.
(() => {
  const pageFetch = window.fetch.bind(window);
  const report = (fields) =>
    pageFetch("/ipc/probe:report", { method: "POST", body: JSON.stringify(fields) }).catch(() => {});

  let platesLength = null;
  window.fetch = async (resource, options) => {
    const response = await pageFetch(resource, options);
    if (String(resource).endsWith("/ipc/read_packed_separation_plates")) {
      platesLength = response.headers.get("Content-Length");
    }
    return response;
  };

  function compositeInk() {
    const canvas = document.querySelector(".separations-composite[data-drawn='true']");
    if (!canvas || canvas.width === 0) return null;
    const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let inked = 0;
    for (let index = 0; index < data.length; index += 4 * 3) {
      if (data[index] + data[index + 1] + data[index + 2] < 600) inked += 1;
    }
    return inked;
  }

  let last = "";
  function watch() {
    const shown = {
      step: "shown",
      title: document.querySelector(".toolbar-title")?.textContent ?? "",
      pageDrawn: document.querySelector("canvas.pdf-canvas[data-drawn='true']") !== null,
      separations: [...document.querySelectorAll(".toolbar-text-button")].some(
        (button) => button.textContent === "Separations" && button.getAttribute("aria-pressed") === "true",
      ),
      compositeInk: compositeInk(),
      plates: [...document.querySelectorAll(".plate-row .plate-name")].map((name) => name.textContent),
      loading: document.querySelector(".separations-rendering") !== null,
      notice: document.querySelector(".viewer-notice")?.textContent ?? "",
      platesLength,
    };
    const text = JSON.stringify(shown);
    if (text !== last) {
      last = text;
      report(shown);
    }
  }
  addEventListener("load", () => setInterval(watch, 100));
})();
