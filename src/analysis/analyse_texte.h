// Composing and scanning a text as it is read, a slice at a time: a large text is never held
// whole, and each slice is still in cache when it is scanned. On a large text a second thread
// adds the forms to the list, in the text's order, while the caller's thread reads the next
// slices; each slice is composed and cut into forms by whichever thread is free, so that the
// two share the work whatever its halves cost (decoding UTF-8, for one, falls to the reader).
#pragma once

#include <array>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analysis/occurrences.h"
#include "lecture/betacode.h"
#include "lecture/nature_texte.h"
#include "lecture/tranches.h"

namespace pelvaro {

class AnalyseTranches : public RecepteurTranches {
public:
    // `lues`, when given, sees each slice as read (converted from Beta Code if asked), before
    // its letters are composed, on the caller's thread; `reprise`, when given, is told that the
    // text starts over (see RecepteurTranches): without it, a `lues` receiver is never asked to.
    explicit AnalyseTranches(ListeOccurrences& liste, std::function<void(std::u16string_view)> lues = {},
                             std::function<void()> reprise = {});
    ~AnalyseTranches() override;  // forsakes what is not added yet
    AnalyseTranches(const AnalyseTranches&) = delete;
    AnalyseTranches& operator=(const AnalyseTranches&) = delete;

    void annoncer(std::size_t unites) override;
    void tranche(char16_t* unites, std::size_t nombre) override;
    void avertir(const std::string& raison) override;
    bool peutRecommencer() const override { return !lues_ || static_cast<bool>(reprise_); }
    void pointDeReprise() override;
    void recommencer() override;

    // The slices are Beta Code, converted before anything else.
    void lireBetaCode(bool oui) { betaCode_ = oui; }
    // The warnings of the text read since the last call (French reasons, in order): the
    // reader's, the Beta Code codes not understood, then an empty or a binary file, or
    // "aucune forme grecque" (RaisonNature). Then starts afresh for the next text.
    std::vector<std::string> finirTexte();
    // Waits until every slice is in the list; throws what adding them threw (std::bad_alloc).
    // The list may be read only after it returns.
    void terminer();

    // From this many units announced on, the forms are added on a second thread.
    static constexpr std::size_t SeuilSecondFil = std::size_t{1} << 18;

private:
    // A slice on its way: copied (Copie), being composed and cut (Analyse) by one thread, its
    // forms found (Pret), then added and free again (Libre).
    enum class Etat { Libre, Copie, Analyse, Pret };
    struct Lot {
        std::unique_ptr<char16_t[]> unites;
        std::size_t capacite = 0, nombre = 0;
        std::u16string debordement;
        std::u16string_view texte;  // the composed slice, in `unites` or `debordement`
        std::vector<FormeTrouvee> formes;
        Etat etat = Etat::Libre;
    };
    static constexpr std::size_t kLots = 4;

    // The oldest lot copied and not yet taken, or nullptr (m_ held).
    Lot* aAnalyser();
    // Composes and cuts a lot taken by this thread; m_ held on entry and on return, released
    // in between.
    void analyser(Lot& lot, std::unique_lock<std::mutex>& verrou);
    void leverErreur(std::unique_lock<std::mutex>& verrou);
    void ajouterLots();
    void arreter(bool abandon);
    void attendreLots();  // until the second thread has added every lot handed to it

    // What pointDeReprise() keeps for recommencer().
    struct Reprise {
        ListeOccurrences liste;
        std::size_t trouvees;
    };

    ListeOccurrences& liste_;
    std::function<void(std::u16string_view)> lues_;
    std::function<void()> reprise_;
    bool betaCode_ = false;
    RapportBetaCode rapport_;
    NatureTexte nature_;  // of the current text, as read
    std::vector<std::string> raisons_;
    std::size_t trouvees_ = 0;  // forms found so far, in all texts (m_ held, with the second thread)
    std::size_t trouveesAvant_ = 0;  // ... before the current text
    std::optional<Reprise> pointReprise_;
    std::u16string debordement_;  // composition without the second thread
    std::array<Lot, kLots> lots_;
    std::mutex m_;
    std::condition_variable cv_;
    std::size_t copies_ = 0;  // lots handed to the second thread, and lots it has added
    std::size_t ajoutes_ = 0;
    bool filAttend_ = false;  // the second thread has nothing to do
    bool fini_ = false;
    bool abandon_ = false;
    std::exception_ptr erreur_;
    std::thread fil_;
};

// Adds the forms of the file (or of the open descriptor, read to its end) to `liste`, and
// returns its warnings (French reasons, without the name). Throws ErreurFichier as
// LireParTranches does; running out of memory while the forms are added throws std::bad_alloc.
// `tei` false reads a TEI edition as plain text (its XML as it is).
std::vector<std::string> AnalyserFichier(const std::string& chemin, ListeOccurrences& liste, bool betaCode = false,
                                         bool tei = true);
std::vector<std::string> AnalyserFichier(int descripteur, const std::string& nom, ListeOccurrences& liste,
                                         bool betaCode = false, bool tei = true);

// Adds the forms of every file to `liste`, in the order given ("-": standard input), as if they
// were read one after the other, through one pipeline: the second thread adds the forms of one
// file while the next files are read, so that many small files cost what one large file does.
// Returns the warnings, each naming its file (MessageAvertissement), in file order.
// With a `passage`, only it is read of each text (OptionsLecture::passage).
std::vector<std::string> AnalyserFichiers(const std::vector<std::string>& chemins, ListeOccurrences& liste,
                                          bool betaCode = false, bool tei = true,
                                          const PassageDemande* passage = nullptr);

}  // namespace pelvaro
