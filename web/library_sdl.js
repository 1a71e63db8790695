// SDL2 built outside Emscripten's ports calls these runtime functions from its JavaScript
// without declaring them; this entry pulls them in.
mergeInto(LibraryManager.library, {
  puzzlebox_sdl_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  puzzlebox_sdl_runtime: function () {},
});
