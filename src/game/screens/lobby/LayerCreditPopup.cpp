/*
 * Shows the credits page whose language matches the app's and hides the other one, then binds the
 * close buttons and the button that copies the support address.
 */
#include "game/screens/lobby/LayerCreditPopup.h"

#include "game/shell/MyApplication.h"

REGISTER_SCREEN(LayerCreditPopup);

void LayerCreditPopup::SetupKanvoScene()
{
    for (const AppLanguageType language : {AppLanguageType::Korean, AppLanguageType::English})
        setChildVisible(find("node_lang"), formatText("node_%s", MyApplication::GetAppLangTag(language)),
                        language == MyApplication::GetAppLangType());

    bindCloseButtons();
    onButton("btn_copy_email", [this] { onButtonCopyEmail(); });
}

void LayerCreditPopup::onButtonCopyEmail() const
{
    copyText("text_email", "copy_email_result");
}
