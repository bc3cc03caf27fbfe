(() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.desktopShell;
  const post = (message) => {
    if (channel) channel.postMessage(String(message));
  };
  Object.defineProperty(window, '__desktopShellBridge', { value: Object.freeze({ post }) });
})();
