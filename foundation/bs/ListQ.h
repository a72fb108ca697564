#pragma once
// bs::listQ: a doubly linked list whose nodes own their values. Node
// destruction goes through the virtual destroyNode so that a derived list can
// watch it.

#include <cstdint>

namespace bs {

template <typename T>
class listQ {
public:
    struct Node {
        Node* next = nullptr;
        Node* prev = nullptr;
        T value;
        explicit Node(const T& v) : value(v) {}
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
        if (node->prev)
            node->prev->next = node->next;
        else
            head_ = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            tail_ = node->prev;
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
            destroyNode(n);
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
