#pragma once

#include "platform/engine/scenefile/Element.h"
#include "platform/engine/scenefile/Expression.h"

#include <map>

namespace engine::scenefile {

using ElementsByName = std::map<std::string, Element, std::less<>>;

// Files a <define> under its tag, after marking its main element and giving it a slot if it has none.
void addComponent(ElementsByName& components, Element definition);

// Turns a scene file as written into plain elements: repeats are unrolled, conditions decided, parameters filled in,
// styles applied and components replaced by what they are made of.
class Expander {
public:
    Expander(const ElementsByName& styles, const ElementsByName& components);

    Element expand(const Element& root);

private:
    struct Scope {
        Variables variables;
        // The element that uses the component being expanded, holding what was not a parameter; null in the file.
        const Element* use = nullptr;
        int depth = 0;
    };

    void expandRepeats(const Element& source, const Scope& scope, std::vector<Element>& out) const;
    void expandOnce(const Element& source, const Scope& scope, std::vector<Element>& out) const;
    void expandComponent(const Element& definition, Element use, int depth, std::vector<Element>& out) const;
    void fillSlot(const Element& slot, const Scope& scope, std::vector<Element>& out) const;
    void applyStyle(Element& element, const Element& style) const;
    const Element* findComponent(const std::string& tag) const;

    const ElementsByName& styles_;
    const ElementsByName& sharedComponents_;
    ElementsByName ownComponents_;
};

} // namespace engine::scenefile
