#pragma once
// The gun store: browse the four guns, buy guns 2 to 4 with cash, choose the gun to play
// with; Buy on an owned gun leads on to the mission select. The Buy button's face is the
// store's record of whether the shown gun is owned.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace engine {
class UiButton;
class UiImage;
class UiText;
} // namespace engine

namespace game {

class StoreController : public engine::Component {
public:
    engine::Ref<engine::UiText> DollarText;
    engine::Ref<engine::UiText> Price;
    engine::Ref<engine::UiImage> GunDescription;
    engine::SpriteRef Gun1Description, Gun2Description, Gun3Description, Gun4Description;
    engine::SpriteRef Missions; // the Buy face of an owned gun
    engine::SpriteRef Purchase; // the Buy face of a gun for sale
    engine::SpriteRef gun2prchsd, gun3prchsd, gun4prchsd;
    int ActiveGun = 0;
    engine::Ref<engine::UiText> Info;
    engine::Ref<engine::UiButton> Buy;
    engine::Ref<engine::UiButton> Gun2, Gun3, Gun4;
    engine::ObjectRef PriceButton;

    void onCreate() override;
    void onFrame() override;

    void Change(int i);
    void LoadLevel();
    void back();
    void PurchaseGun();
    void Transaction(int amount);
    void emptyString();

private:
    // Price text, description and Buy face of gun 1 to 4; false for any other number.
    bool showGun(int gun);
};

} // namespace game
