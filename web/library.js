// SDL's browser audio calls these from its own JavaScript, which this
// emscripten does not pull in by itself: autoResumeAudioContext starts the
// sound on the first click, tap or key, as browsers require.
mergeInto(LibraryManager.library, {
  underdig_sdl_audio_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  underdig_sdl_audio_deps: function () {},
});
