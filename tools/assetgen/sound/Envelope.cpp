/*
 * Computes the envelope piecewise from the time since the note began.
 */
#include "Envelope.h"

namespace synth {

double Envelope::gatedLevel(double t) const {
    // The strict comparisons skip zero-length stages, so neither division meets a zero attack or
    // decay.
    if (t < attack) return t / attack;
    t -= attack;
    if (t < decay) return 1.0 - (1.0 - sustain) * t / decay;
    return sustain;
}

double Envelope::level(double t, double gateTime) const {
    if (t < 0.0) return 0.0;
    if (t < gateTime) return gatedLevel(t);
    const double after = t - gateTime;
    if (after >= release) return 0.0;
    return gatedLevel(gateTime) * (1.0 - after / release);
}

}  // namespace synth
