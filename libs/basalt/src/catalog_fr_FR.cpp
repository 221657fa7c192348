// Translation catalogue: French (fr_FR). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

// French pairs, reached through TextsOfLanguage at index 11. They cover all twelve keys in kKeys,
// so no French text falls back to English. The size units become Go, Ko, Mo and To, and the two
// texts with '%s' keep it where the caller puts a file name or a language name.
const Entry kTexts_fr_FR[] = {
    {"bytes", "octets"},
    {"Cancel", "Annuler"},
    {"Could not open file '%s'.", "Impossible d'ouvrir le fichier '%s'."},
    {"Error", "Erreur"},
    {"GB", "Go"},
    {"KB", "Ko"},
    {"MB", "Mo"},
    {"OK", "OK"},
    {"TB", "To"},
    {"This setting will be effective the next time the program is run.",
     "Ce paramètre prendra effet au prochain démarrage du programme."},
    {"Warning", "Avertissement"},
    {"Your current regional setting does not seem capable of displaying text in this language.\nAre you sure you want to select %s?\n\nIf you choose Yes, it will be effective the next time the program is run.",
     "Vos paramètres régionaux actuels ne semblent pas pouvoir afficher du texte dans cette langue.\nVoulez-vous vraiment sélectionner %s ?\n\nSi vous choisissez Oui, ce choix prendra effet au prochain démarrage du programme."},
    {nullptr, nullptr},
};

} // namespace basalt::catalog
