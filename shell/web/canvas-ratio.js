// The canvas's pixels per CSS pixel, which SDL asks for when it sizes the canvas (at start and on every resize
// or rotation): the screen's pixel ratio, lowered so that the canvas holds at most Module.pixelBudget pixels,
// and never below one pixel per CSS pixel.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1;
    var canvas = Module['canvas'];
    var budget = Module['pixelBudget'];
    if (!canvas || !budget) return ratio;
    var box = canvas.getBoundingClientRect();
    var area = box.width * box.height;
    if (!(area > 0)) return ratio;
    return Math.max(1, Math.min(ratio, Math.sqrt(budget / area)));
  },
});
