// A new build's service worker (web/service-worker.js) waits while a page
// runs the old build. At a page's start, before the game runs, a waiting
// worker is told to take over and the page loads again from it: no page
// ever mixes two builds, and a new build shows at the first start after it
// was found.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var sw = navigator.serviceWorker;
  if (!sw || !sw.controller) return;
  addRunDependency('underdig-update');
  var go = function () { removeRunDependency('underdig-update'); };
  sw.getRegistration().then(function (reg) {
    if (!reg || !reg.waiting) return go();
    Module['underdigUpdating'] = true;
    sw.addEventListener('controllerchange', function () { location.reload(); });
    reg.waiting.postMessage('underdig-update');
  }, go);
});
