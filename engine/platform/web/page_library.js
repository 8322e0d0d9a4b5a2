// Functions of the toolchain's libraries that the page answers itself (linked with --js-library).
mergeInto(LibraryManager.library, {
  // SDL sizes the drawing buffer by this ratio: the page caps it and applies the render scale
  // (korvessaPixelRatio in pre.js), so a 3x phone does not draw nine pixels for every point.
  emscripten_get_device_pixel_ratio: function () {
    return Module['korvessaPixelRatio'] ? Module['korvessaPixelRatio']() : (window.devicePixelRatio || 1);
  },
});
