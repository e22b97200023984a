// The design calculation with its sampling loop written out attempt by attempt.
#pragma once

#include "DesignCalc.h"

// Each attempt allocates a fresh array of k chunks, samples it whole and walks
// it from the vertex; the work grows with the square of the chunk count.
// Gives up like SearchCurve beyond kMaxChunks.
CurveSearch SearchCurveAttemptByAttempt(float sheetWidth, float focalHeight);
