// SPDX-License-Identifier: Zlib
// The real game on the bundled level, started in this process for the frame
// and background benchmarks.
#pragma once

// Runs the game's start-up on the bundled level and picture files beside
// the program, with the window shown on the headless backend; stops the run
// when start-up fails. Afterwards the hero stands still on ground, the
// marker is on screen, and one frame changes nothing but the animation.
// Only the first call does anything.
void StartBundledGame();

// Puts the hero, the view and the marker back where StartBundledGame left
// them (cheap: a handful of variables), so every timed frame draws the same.
void RestoreGameState();

// The state StartBundledGame left, then for odd phases the hero 6 and the
// marker 40 pixels further right: each frame draws both somewhere else than
// the frame before.
void SetPhase(int Phase);
// SetPhase, with the view on the first screen (even phases) or the second:
// the frame that follows the view's advance, once the background is made.
void SetAdvancePhase(int Phase);
