// Stand-ins for the Mirror and Twin steps until their engines exist: they do nothing and let
// the scheduler carry on.

#include "app/FeatureSteps.h"

namespace orv {

int MirrorTimerStep(AppState&) {
    return 1;
}
int TwinTimerStep(AppState&) {
    return 1;
}
int PollMirrorJob(AppState&) {
    return 0;
}

} // namespace orv
