// Stands in for libSDL2-2.0.so.0 where SDL is to seem not installed: a library that loads
// but has none of SDL's functions, so the speaker finds no audio and stays silent.
extern "C" int pty_measure_absent_sdl() { return 0; }
