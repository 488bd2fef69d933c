#pragma once
// The picture of a player's figure, named by the main view.

#include <string>

namespace frame {

// The resource name of the figure's picture at the size kind (1 the 32 x 32
// portrait, 2 the 48 x 48 head, 3 the 135 x 270 large pose), as the main
// view names it: the skin's picture, else the lobby's file of that figure
// loaded on demand, else figure 0's. Empty without a main view or when
// neither figure has a picture.
std::string GetCharacterImageName(int figure, int size);

} // namespace frame
