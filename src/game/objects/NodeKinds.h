// The seven node kinds: turn points, start nodes, the engine, body and colour machines, assembly and end.
#pragma once

#include "game/objects/CNode.h"

namespace th {

class CItem;

// The exits of a node (outgoing path cells, in the order the game passed them) and the successors the game
// linked to them: the n-th successor belongs to the n-th exit.
template <int N>
struct NodeExits {
    int directions[N] = {};
    float centreX[N] = {}, centreZ[N] = {};
    CNode* successors[N] = {};
    int count = 0;
    int successorCount = 0;

    void Add(const BorderCell& cell) {
        if (count >= N) return;
        directions[count] = cell.direction;
        centreX[count] = cell.x;
        centreZ[count] = cell.z;
        ++count;
    }
    void Link(CNode* successor) {
        if (successorCount < N) successors[successorCount++] = successor;
    }
    // Exits that can be used: those with a successor. A line whose linking failed may have none.
    int Usable() const { return count < successorCount ? count : successorCount; }
    // A random usable exit, or -1 when there is none.
    int Draw() const;
};

// Sends an item out: position on the exit cell (when `place`), next node, direction, and its place in the
// queue when the next node is a turn point.
void SendOut(CItem* item, CNode* successor, int direction, float x, float z, bool place);

class CTurnNode final : public CNode {
public:
    CTurnNode();
    ClassInfo* GetClass() override;
    void AddLink(CNode* successor) override { m_exits.Link(successor); }
    bool SetBorder(const BorderCell* cells, int count) override;
    void OnClick() override;
    void OnItemReached(CItem* item) override;

    // Inserts an item heading here into the queue by distance; only the head may drive up to the node.
    void Enqueue(CItem* item);
    // Back to exit 0, pointing along it (a restarted mission).
    void ResetOrientation();

    int CurrentExit() const { return m_currentExit; }
    int ExitCount() const { return m_exits.count; }
    // More than one usable exit: a choice for the player. A turn point with one (a merge) only joins lanes.
    bool Decides() const { return m_exits.Usable() > 1; }
    // The node the n-th exit leads to (null when the exit found none).
    CNode* ExitSuccessor(int index) const { return index >= 0 && index < m_exits.Usable() ? m_exits.successors[index] : nullptr; }
    CItem* QueueHead() const { return m_queueHead; }

private:
    void PointAlongCurrentExit();

    NodeExits<3> m_exits;
    Matrix4 m_baseMatrix;
    int m_currentExit = 0;
    CItem* m_queueHead = nullptr;
};

class CStartNode final : public CNode {
public:
    CStartNode();
    ClassInfo* GetClass() override;
    void AddLink(CNode* successor) override { m_exits.Link(successor); }
    bool SetBorder(const BorderCell* cells, int count) override;

    void ResetEmission();
    // Called every frame while the line runs with the mission clock; emits a raw part every 5 clock seconds.
    void TickEmission(int clock, int index);
    // The survival clock jumped by `seconds`: emission keeps its pace.
    void AdjustTimer(int seconds) { m_counter += seconds; }

private:
    NodeExits<8> m_exits;
    int m_chosenExit = 0;
    int m_counter = 0;
    int m_lastClock = 0;
};

// What one machine does: the kind it accepts, the kind it makes, its animation and particle effects.
struct MachineRecipe {
    int accepts;
    int makes;
    const char* animation;   // null: none
    const char* emitters[3]; // played while the machine works; the lamps among them shine for its two seconds
    const char* sound;
};

class CMachineNode : public CNode {
public:
    bool SetBorder(const BorderCell* cells, int count) override;
    void AddLink(CNode* successor) override { m_exits.Link(successor); }
    void OnItemReached(CItem* item) override;

protected:
    CMachineNode(int nodeKind, const MachineRecipe& recipe);

private:
    const MachineRecipe& m_recipe;
    NodeExits<7> m_exits;
    int m_chosenExit = 0;
    int m_soundSource = -1;
};

class CEngineNode final : public CMachineNode {
public:
    CEngineNode();
    ClassInfo* GetClass() override;
};

class CBodyNode final : public CMachineNode {
public:
    CBodyNode();
    ClassInfo* GetClass() override;
};

class CColorNode final : public CMachineNode {
public:
    CColorNode();
    ClassInfo* GetClass() override;
};

class CAssemblyNode final : public CNode {
public:
    CAssemblyNode();
    ClassInfo* GetClass() override;
    bool SetBorder(const BorderCell* cells, int count) override;
    void AddLink(CNode* successor) override { m_exits.Link(successor); }
    void OnItemReached(CItem* item) override;

    // Destroys any held parts and clears the slots (a restarted mission).
    void ResetSlots();
    // The icon texture for the parts held: motor 1, carbody 2, misc 3, motor+carbody 4, motor+misc 5,
    // carbody+misc 6, nothing 0.
    static int IconTexture(bool motor, bool carbody, bool misc);

    bool HasMotor() const { return m_hasMotor; }
    bool HasCarBody() const { return m_hasCarBody; }
    bool HasMisc() const { return m_hasMisc; }

private:
    void EmitCar();
    // The beam's lamp for a held part: the motor's, the body's or the misc's.
    void SetHeldLamp(int itemKind, bool on);

    NodeExits<7> m_exits;
    int m_chosenExit = 0;
    bool m_hasCarBody = false, m_hasMisc = false, m_hasMotor = false;
    int m_soundSource = -1;
    CItem* m_motor = nullptr;
    CItem* m_carBody = nullptr;
    CItem* m_misc = nullptr;
};

class CEndNode final : public CNode {
public:
    CEndNode();
    ClassInfo* GetClass() override;
    bool SetBorder(const BorderCell* cells, int count) override;
    void OnItemReached(CItem* item) override;

private:
    float m_entryX[5] = {}, m_entryZ[5] = {};
    int m_soundSource = -1;
};

} // namespace th
