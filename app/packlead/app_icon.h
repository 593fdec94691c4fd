#pragma once
// The application's icon: a yellow dog's head with a snout, a black nose and an eye, drawn at run
// time.

#include "winlet/drawing/icon.h"

namespace Packlead {

class AppIcon final : public Winlet::Icon {
public:
    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
};

}  // namespace Packlead
