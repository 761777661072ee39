// Long work in the page is cut into tasks, so that input and drawing get
// their turn between them. A message to itself comes back as the next task
// at once, where a timer nested a few deep is held back 4 ms or more.

export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/** The task after the next frame: what that frame drew is on screen by then. */
export function afterNextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve(nextTask())));
}
