#pragma once
// A main view's naming of figure pictures for hosts without the game's main
// view: the skin's "Character%dType%d", else figure 0's, else nothing (the
// main view would load the lobby's file first; these hosts have no lobby).

#include "engine/objects/GameObject.h"
#include "frame/core/GameFrameCalls.h"

#include <string>

namespace tools {

class SkinFigureNames : public frame::GameFrameCalls {
public:
    explicit SkinFigureNames(engine::GameObject& finder)
        : m_finder(finder)
    {
    }
    std::string GetCharacterImageName(int figure, int sizeKind) override
    {
        const std::string name = "Character" + std::to_string(figure) + "Type" + std::to_string(sizeKind);
        engine::PictureDesc desc;
        if (m_finder.LookupPicture(&desc, name, 0)->record)
            return name;
        return figure != 0 ? GetCharacterImageName(0, sizeKind) : std::string();
    }

private:
    engine::GameObject& m_finder;
};

} // namespace tools
