// The whole process of wordguess, from start until the main menu stands on the screen.
#include "bench/support/start_to_screen.h"

namespace {

void StartToMainMenu(benchmark::State& state) {
    bench::timeStartToScreen(state, "wordguess", "\"E\"-do you rather play in english ?");
}
BENCHMARK(StartToMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
