// Where the list writers put their bytes: a file being replaced, or memory in tests.
#pragma once

#include <string>
#include <string_view>

namespace pelvaro {

class SortieOctets {
public:
    virtual ~SortieOctets() = default;
    virtual void ecrire(std::string_view octets) = 0;
};

class SortieMemoire : public SortieOctets {
public:
    void ecrire(std::string_view octets) override { contenu.append(octets); }
    std::string contenu;
};

}  // namespace pelvaro
