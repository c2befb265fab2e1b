// The opponent selection: the six computer drivers one at a time with
// their portraits and descriptions, or nobody, and the opponent's car
// through the car selection.
#pragma once

namespace frontend::opponentselect {

// Edits the game setup's opponent, the opponent's car, paint set and gearbox.
void selectopponent();

}  // namespace frontend::opponentselect
