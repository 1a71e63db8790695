// The page's side of the game, run inside the game's own script before it starts: the
// command line (data folder, device language), the log to the console, the saves in
// IndexedDB, and the browser's Back, motion sensor and sound unlock handed to the game.
/* global Module, FS, IDBFS, addRunDependency, removeRunDependency */
(function () {
  'use strict';
  const DATA = '/data';
  const LANGUAGES = ['zh', 'en', 'de', 'fr', 'pt', 'es', 'it', 'ko', 'ja', 'ru'];

  // The device language: the first of the browser's that the game speaks.
  function deviceLanguage() {
    const tags = navigator.languages && navigator.languages.length ? navigator.languages
                                                                   : [navigator.language || ''];
    for (const tag of tags) {
      const code = String(tag).toLowerCase().split(/[-_]/)[0];
      if (LANGUAGES.includes(code)) return code;
    }
    return null;
  }

  const args = ['--data-dir', DATA];
  const language = deviceLanguage();
  if (language) args.push('--lang', language);
  Module.canvas = document.getElementById('canvas');
  // The window starts at the canvas's size on the page (SDL follows it from then on), so
  // that touches map onto the letterbox from the first frame.
  const box = Module.canvas.getBoundingClientRect();
  args.push('--size', Math.max(1, Math.round(box.width)) + 'x' + Math.max(1, Math.round(box.height)));
  Module.arguments = (Module.arguments || []).concat(args);

  // Every line the game logs, as it logs it.
  Module.print = (line) => console.log(line);
  Module.printErr = (line) => console.log(line);

  // Saves: the data folder is IndexedDB's (IDBFS). The game writes a file whole under a
  // temporary name and renames it over the old one; each rename or removal under the
  // folder is then persisted in one IndexedDB transaction, which holds either every
  // change or none, so a reload finds the old file or the new one, never a torn one.
  const storage = { ok: true, busy: false, again: false, told: false };
  function storageRefused(why) {
    storage.ok = false;
    persisted();
    console.log('[web] Storage refused (' + why + '): progress will not be kept.');
    if (!storage.told) {
      storage.told = true;
      Module.storageRefused = true;
    }
  }
  function persist() {
    if (!storage.ok) return;
    if (storage.busy) {
      storage.again = true;
      return;
    }
    storage.busy = true;
    FS.syncfs(false, (err) => {
      storage.busy = false;
      if (err) storageRefused(err.message || err.name || String(err));
      if (storage.again) {
        storage.again = false;
        persist();
      }
      persisted();
    });
  }
  Module.persistData = persist;
  // Calls done once every change so far is in IndexedDB (or at once without storage).
  const waiting = [];
  Module.whenPersisted = (done) => {
    if (!storage.ok || (!storage.busy && !storage.again)) {
      done();
      return;
    }
    waiting.push(done);
  };
  function persisted() {
    if (storage.busy || storage.again) return;
    while (waiting.length) waiting.shift()();
  }
  function underData(path) {
    return typeof path === 'string' && path.startsWith(DATA + '/');
  }

  Module.preRun = (Module.preRun || []).concat([function mountData() {
    FS.mkdir(DATA);
    try {
      if (typeof indexedDB === 'undefined') throw new Error('no IndexedDB');
      FS.mount(IDBFS, {}, DATA);
    } catch (e) {
      storageRefused(e.message);
      return;
    }
    addRunDependency('data');
    FS.syncfs(true, (err) => {
      if (err) storageRefused(err.message || err.name || String(err));
      removeRunDependency('data');
    });
    // Every rename or removal under the folder is persisted once it is done.
    const rename = FS.rename;
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      if (underData(to)) persist();
      return result;
    };
    const unlink = FS.unlink;
    FS.unlink = function (path) {
      const result = unlink.apply(this, arguments);
      if (underData(path)) persist();
      return result;
    };
  }]);

  // The browser's Back is the game's: one history entry of our own stands in front of the
  // page, and going back from it is the Back key. When the game is left (Back on the main
  // menu), the page goes back past it.
  // The entry is pushed on the first touch: browsers skip entries a page pushed without
  // one when the player goes back.
  let leaving = false;
  let pushed = false;
  history.replaceState({ puzzlebox: 'base' }, '');
  function pushGameEntry() {
    if (pushed) return;
    pushed = true;
    history.pushState({ puzzlebox: 'game' }, '');
  }
  window.addEventListener('popstate', () => {
    if (leaving) return;
    console.log('[web] Back');
    history.pushState({ puzzlebox: 'game' }, '');
    if (Module._puzzlebox_web_back) Module._puzzlebox_web_back();
  });
  Module.leaveGame = () => {
    leaving = true;
    console.log('[web] The game was left.');
    history.go(-2);
  };

  // Tilt: devicemotion, after the permission some browsers ask for on a first tap. iOS
  // reports the acceleration the other way round from everyone else.
  const flip = /iPad|iPhone|iPod/.test(navigator.userAgent) ? -1 : 1;
  function onMotion(e) {
    const a = e.accelerationIncludingGravity;
    if (!a || a.x === null || !Module._puzzlebox_web_motion) return;
    Module._puzzlebox_web_motion(flip * a.x, flip * a.y, flip * a.z);
  }
  let motionAsked = false;
  function startMotion() {
    if (motionAsked || typeof DeviceMotionEvent === 'undefined') return;
    motionAsked = true;
    if (typeof DeviceMotionEvent.requestPermission === 'function') {
      DeviceMotionEvent.requestPermission()
        .then((state) => {
          if (state === 'granted') window.addEventListener('devicemotion', onMotion);
          else console.log('[web] Motion sensor refused: the arrow keys tilt instead.');
        })
        .catch(() => {});
    } else {
      window.addEventListener('devicemotion', onMotion);
    }
  }

  // Sound may start only on a touch.
  function unlockSound() {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') {
      sdl.audioContext.resume();
    }
  }
  function firstTouch() {
    pushGameEntry();
    startMotion();
    unlockSound();
  }
  for (const type of ['touchend', 'mouseup', 'keydown']) {
    window.addEventListener(type, firstTouch, { capture: true, passive: true });
  }
})();
