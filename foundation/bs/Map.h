#pragma once
// bs::map: an ordered map built as a red-black tree. Nodes come from the global
// heap. Keys compare with operator<, so char16_t keys order as unsigned 16-bit
// numbers and int keys as signed 32-bit numbers.

#include <cstdint>

namespace bs {

template <typename K, typename V>
class map {
public:
    struct Node {
        Node* left = nullptr;
        Node* right = nullptr;
        Node* parent = nullptr;
        K key;
        V value;
        uint8_t red = 1;
        Node(const K& k, const V& v) : key(k), value(v) {}
    };

    map() = default;
    map(const map&) = delete;
    map& operator=(const map&) = delete;
    ~map() { clear(); }

    // Inserts a new key. A key already present makes the insert fail and
    // changes nothing.
    bool insert(const K& key, const V& value)
    {
        Node* parent = nullptr;
        Node* cur = root_;
        while (cur) {
            parent = cur;
            if (key < cur->key)
                cur = cur->left;
            else if (cur->key < key)
                cur = cur->right;
            else
                return false;
        }
        Node* n = new Node(key, value);
        n->parent = parent;
        if (!parent)
            root_ = n;
        else if (key < parent->key)
            parent->left = n;
        else
            parent->right = n;
        fixAfterInsert(n);
        ++count_;
        return true;
    }

    // Overwrites the value of a present key, otherwise inserts it.
    void set(const K& key, const V& value)
    {
        if (Node* n = find(key))
            n->value = value;
        else
            insert(key, value);
    }

    Node* find(const K& key) const
    {
        Node* cur = root_;
        while (cur) {
            if (key < cur->key)
                cur = cur->left;
            else if (cur->key < key)
                cur = cur->right;
            else
                return cur;
        }
        return nullptr;
    }

    // The value stored for a key; a missing key gives a default value.
    V valueOf(const K& key) const
    {
        Node* n = find(key);
        return n ? n->value : V();
    }

    // Releases every node, children before parents.
    void clear()
    {
        release(root_);
        root_ = nullptr;
        count_ = 0;
    }

    uint32_t count() const { return count_; }
    Node* root() const { return root_; }

private:
    static void release(Node* n)
    {
        while (n) {
            release(n->left);
            Node* right = n->right;
            delete n;
            n = right;
        }
    }

    void rotateLeft(Node* x)
    {
        Node* y = x->right;
        x->right = y->left;
        if (y->left)
            y->left->parent = x;
        y->parent = x->parent;
        if (!x->parent)
            root_ = y;
        else if (x == x->parent->left)
            x->parent->left = y;
        else
            x->parent->right = y;
        y->left = x;
        x->parent = y;
    }

    void rotateRight(Node* x)
    {
        Node* y = x->left;
        x->left = y->right;
        if (y->right)
            y->right->parent = x;
        y->parent = x->parent;
        if (!x->parent)
            root_ = y;
        else if (x == x->parent->right)
            x->parent->right = y;
        else
            x->parent->left = y;
        y->right = x;
        x->parent = y;
    }

    void fixAfterInsert(Node* z)
    {
        while (z->parent && z->parent->red) {
            Node* gp = z->parent->parent;
            if (z->parent == gp->left) {
                Node* uncle = gp->right;
                if (uncle && uncle->red) {
                    z->parent->red = 0;
                    uncle->red = 0;
                    gp->red = 1;
                    z = gp;
                } else {
                    if (z == z->parent->right) {
                        z = z->parent;
                        rotateLeft(z);
                    }
                    z->parent->red = 0;
                    gp->red = 1;
                    rotateRight(gp);
                }
            } else {
                Node* uncle = gp->left;
                if (uncle && uncle->red) {
                    z->parent->red = 0;
                    uncle->red = 0;
                    gp->red = 1;
                    z = gp;
                } else {
                    if (z == z->parent->left) {
                        z = z->parent;
                        rotateRight(z);
                    }
                    z->parent->red = 0;
                    gp->red = 1;
                    rotateLeft(gp);
                }
            }
        }
        root_->red = 0;
    }

    Node* root_ = nullptr;
    uint32_t count_ = 0;
};

} // namespace bs
