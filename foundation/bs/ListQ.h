#pragma once
// bs::listQ: a doubly linked list whose nodes own their values. Node
// destruction goes through the virtual destroyNode so that a derived list can
// watch it; such a list clears itself in its own destructor, since the base's
// destructor reaches only the base's destroyNode.

#include <cstdint>
#include <utility>

namespace bs {

template <typename T>
class listQ {
public:
    struct Node {
        Node* next = nullptr;
        Node* prev = nullptr;
        T value;
        explicit Node(T v) : value(std::move(v)) {}
    };

    listQ() = default;
    listQ(const listQ&) = delete;
    listQ& operator=(const listQ&) = delete;
    virtual ~listQ() { clear(); }

    // Destroys the node's value and releases the node; null is ignored.
    virtual void destroyNode(Node* node) { delete node; }

    void addFront(const T& value)
    {
        Node* n = new Node(value);
        n->next = head_;
        if (head_)
            head_->prev = n;
        else
            tail_ = n;
        head_ = n;
        ++count_;
    }

    void addBack(const T& value)
    {
        Node* n = new Node(value);
        n->prev = tail_;
        if (tail_)
            tail_->next = n;
        else
            head_ = n;
        tail_ = n;
        ++count_;
    }

    // Unlinks the node and destroys it.
    void remove(Node* node)
    {
        if (!node)
            return;
        if (node == head_)
            head_ = node->next;
        else
            node->prev->next = node->next;
        if (node == tail_)
            tail_ = node->prev;
        else
            node->next->prev = node->prev;
        --count_;
        destroyNode(node);
    }

    void removeLast() { remove(tail_); }

    // Destroys every node from head to tail.
    void clear()
    {
        Node* n = head_;
        head_ = tail_ = nullptr;
        count_ = 0;
        while (n) {
            Node* next = n->next;
            destroyNode(n); // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall): see the class comment
            n = next;
        }
    }

    Node* head() const { return head_; }
    Node* tail() const { return tail_; }
    uint32_t count() const { return count_; }

private:
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    uint32_t count_ = 0;
};

} // namespace bs
