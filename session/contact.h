// Ship against ship: two hulls that touch are pushed apart in the horizontal
// plane and trade the part of their velocity along the line between them.
#pragma once

#include "ship/ship.h"

// The hull as a circle seen from above. The model is normalised to unit
// radius (nose to tail about 2, beam about 1.2) and drawn at kShipScale; 0.8
// of that covers the beam and most of the length, so ships side by side meet
// at their flanks and nose to tail overlap only at the tips.
constexpr float kShipContactRadius = 0.8f * kShipScale;
// The share of the closing speed the two keep, apart, after a contact.
constexpr float kContactRestitution = 0.5f;

// Resolves every contact among count ships. Each ship moved by its velocity
// in the step just run, so its start is its position less its velocity: a
// pair whose paths met during the step trades velocity at the moment they
// met, and no pair passes through another at any speed. closing[i] gets the
// closing speed of ship i's strongest contact (0 without one). The ships are
// taken in an order set by their own states, so the order they are given in
// does not change the result. Returns the number of contacts.
int resolveShipContacts(ShipState* const* ships, float* closing, int count);
