// Composing and scanning a text as it is read, a slice at a time: a large text is never held
// whole, and each slice is still in cache when it is scanned. On a large text a second thread
// adds the forms to the list while the caller's thread reads, composes and cuts the next
// slices: the two halves of the scan take about the same time.
#pragma once

#include <array>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analysis/chargement.h"
#include "analysis/occurrences.h"

namespace pelvaro {

class AnalyseTranches : public RecepteurTranches {
public:
    // `lues`, when given, sees each slice as read, before its letters are composed, on the
    // caller's thread.
    explicit AnalyseTranches(ListeOccurrences& liste, std::function<void(std::u16string_view)> lues = {});
    ~AnalyseTranches() override;  // forsakes what is not added yet
    AnalyseTranches(const AnalyseTranches&) = delete;
    AnalyseTranches& operator=(const AnalyseTranches&) = delete;

    void annoncer(std::size_t unites) override;
    void tranche(char16_t* unites, std::size_t nombre) override;
    // Waits until every slice is in the list; throws what adding them threw (std::bad_alloc).
    // The list may be read only after it returns.
    void terminer();

    // From this many units announced on, the forms are added on a second thread.
    static constexpr std::size_t SeuilSecondFil = std::size_t{1} << 18;

private:
    struct Lot {
        std::unique_ptr<char16_t[]> unites;
        std::size_t capacite = 0;
        std::u16string debordement;
        std::u16string_view texte;  // the composed slice, in `unites` or `debordement`
        std::vector<FormeTrouvee> formes;
    };
    static constexpr std::size_t kLots = 4;

    void ajouterLots();
    void arreter(bool abandon);

    ListeOccurrences& liste_;
    std::function<void(std::u16string_view)> lues_;
    std::u16string debordement_;  // composition without the second thread
    std::array<Lot, kLots> lots_;
    std::mutex m_;
    std::condition_variable cv_;
    std::size_t prepares_ = 0;  // lots handed to the second thread, and lots it has added
    std::size_t ajoutes_ = 0;
    bool fini_ = false;
    bool abandon_ = false;
    std::exception_ptr erreur_;
    std::thread fil_;
};

// Adds the forms of the file (or of the open descriptor, read to its end) to `liste`.
// Throws ErreurFichier as LireParTranches does; running out of memory while the forms are
// added throws std::bad_alloc.
void AnalyserFichier(const std::string& chemin, ListeOccurrences& liste);
void AnalyserFichier(int descripteur, const std::string& nom, ListeOccurrences& liste);

}  // namespace pelvaro
