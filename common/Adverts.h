#pragma once
// What the game's screens ask of the adverts: the banners and the full-screen advert between
// screens. ads/ shows them (its AdsManager derives from this); a screen reaches the scene's
// advert manager through Adverts::Instance and never includes ads/.
#include "engine/core/Component.h"

namespace engine {
class World;
}

namespace game {

class Adverts : public engine::Component {
public:
    virtual void showBanner() = 0;
    virtual void hideBanner() = 0;
    virtual void hideBannerMedium() = 0;
    virtual void ShowTrinelVessa() = 0;

    // The run's advert manager, as ads/ keeps it; null when no scene holds one: callers check.
    static Adverts* Instance(engine::World& world);

protected:
    // The manager ads/ keeps for the run, found from any of its advert components.
    virtual Adverts* manager() = 0;
};

} // namespace game
