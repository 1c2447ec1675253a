// The whole process of mathdrill, from start until the name prompt stands on the screen.
#include "bench/support/start_to_screen.h"

namespace {

void StartToNamePrompt(benchmark::State& state) {
    bench::timeStartToScreen(state, "mathdrill", "anna NIMESI");
}
BENCHMARK(StartToNamePrompt)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
