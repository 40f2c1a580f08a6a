// Control arrays: controls addressed by index, with gaps, elements loaded at run time as
// hidden copies of element 0, and handlers that receive the element's index.
#pragma once

#include <QMetaProperty>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

namespace qxbar {

// Copies what a new element takes over from element 0: the stored, designable properties of
// its class (text, caption, font, geometry ...) except visibility and the checked state, and
// the dynamic properties such as the tag.
void CopyControlProperties(const QObject* from, QObject* to);

template <class T> class ControlArray {
  public:
    ControlArray() = default;
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    // Makes control the element index (built with the form, as a form's designer would have).
    // False when the index is taken or negative.
    bool Add(int index, T* control) {
        if (!control || index < 0 || Exists(index))
            return false;
        place(index, control, false);
        return true;
    }

    // Creates element index as a hidden copy of element 0 with the same parent. Null when the
    // index is taken or there is no element 0.
    T* Load(int index) {
        T* first = (*this)(0);
        if (!first || index < 0 || Exists(index))
            return nullptr;
        T* control = new T;
        control->setParent(first->parentWidget());
        CopyControlProperties(first, control);
        control->hide();
        place(index, control, true);
        return control;
    }

    // Destroys an element created by Load; elements built with the form stay (false).
    bool Unload(int index) {
        auto it = m_elements.find(index);
        if (it == m_elements.end() || !it->second.loaded)
            return false;
        QPointer<T> control = it->second.control;
        m_elements.erase(it);
        delete control.data();
        return true;
    }

    // The element, or null for a gap.
    T* operator()(int index) const {
        auto it = m_elements.find(index);
        return it == m_elements.end() ? nullptr : it->second.control.data();
    }
    bool Exists(int index) const { return (*this)(index) != nullptr; }
    // The index of an element, -1 for a control that is not one.
    int IndexOf(const QObject* control) const {
        for (const auto& [index, element] : m_elements)
            if (element.control == control)
                return index;
        return -1;
    }
    // The indices in use, ascending (gaps left out).
    std::vector<int> Indices() const {
        std::vector<int> indices;
        for (const auto& [index, element] : m_elements)
            if (element.control)
                indices.push_back(index);
        return indices;
    }
    int LBound() const { return Indices().empty() ? 0 : Indices().front(); }
    int UBound() const { return Indices().empty() ? -1 : Indices().back(); }

    // Connects signal of every element, present and loaded later, to handler with the
    // element's index first: On(&CommandButton::Click, [this](int i) { btnX_Click(i); }).
    template <class... Args, class Handler> void On(void (T::*signal)(Args...), Handler handler) {
        const std::function<void(int, Args...)> call = handler;
        auto connector = [signal, call](T* control, int index) {
            QObject::connect(control, signal, control,
                             [call, index](Args... args) { call(index, args...); });
        };
        for (const auto& [index, element] : m_elements)
            if (element.control)
                connector(element.control, index);
        m_connectors.push_back(connector);
    }

  private:
    struct Element {
        QPointer<T> control;
        bool loaded = false;
    };

    void place(int index, T* control, bool loaded) {
        m_elements[index] = Element{control, loaded};
        for (const auto& connect : m_connectors)
            connect(control, index);
    }

    std::map<int, Element> m_elements;
    std::vector<std::function<void(T*, int)>> m_connectors;
};

} // namespace qxbar
