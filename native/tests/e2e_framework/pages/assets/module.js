window.moduleLoaded = import.meta.url;
