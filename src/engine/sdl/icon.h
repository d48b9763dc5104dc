#pragma once
// The game's icon, drawn by the game's own renderer: a tomato-red tile with a striped awning
// and the character 吃 ("eat"). Used for the window and, as a PNG, by the desktop menu entry.
#include <SDL.h>

#include <string>

namespace desktop {

// A new `size` x `size` ARGB surface with the icon on a transparent ground (caller frees);
// null with a reason when no font or renderer is available.
SDL_Surface* DrawIcon(int size, const std::string& fontFlag, std::string& err);

}  // namespace desktop
