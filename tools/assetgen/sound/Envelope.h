// Attack-decay-sustain-release envelope with a gate: the note is held until the gate closes, then
// released from wherever the level stands. Pure computation; any thread.
#pragma once

namespace synth {

struct Envelope {
    double attack = 0.0;   // seconds from 0 to full level
    double decay = 0.0;    // seconds from full level down to sustain
    double sustain = 1.0;  // level held while the gate is open, 0..1
    double release = 0.0;  // seconds from the level at gate close down to 0

    // Level at time t (seconds) for a note whose gate closes at gateTime.
    double level(double t, double gateTime) const;
    // Time after which the level stays 0.
    double end(double gateTime) const { return gateTime + release; }

private:
    double gatedLevel(double t) const;
};

}  // namespace synth
