#!/usr/bin/python3
"""The full-range face network laid out for the CPU's blocked convolutions, answering as before.

The exported graph keeps two things the runtime's blocked-channel layout cannot carry through:
its input is NHWC, turned to NCHW by a Transpose, and it widens the residual path twice by
appending zero channels (Concat with a ConstantOfShape). Each widening sends every later residual
Add and Relu back to the plain layout, with a reorder before and after, which costs about a tenth
of a run. Here the input is NCHW (the Transpose goes; the caller writes planes), and each widening
is a 1 x 1 convolution by the identity with zero rows, which the blocked layout carries and which
gives the same values. Outputs, their names and shapes are unchanged.

usage: scripts/face_graph.py IN.onnx OUT.onnx
"""
import sys

import numpy as np
import onnx
from onnx import helper, numpy_helper


def rewrite(model):
    graph = model.graph
    inits = {t.name: t for t in graph.initializer}
    shapes = {v.name: [d.dim_value for d in v.type.tensor_type.shape.dim]
              for v in onnx.shape_inference.infer_shapes(model).graph.value_info}
    producer = {out: node for node in graph.node for out in node.output}
    gone = set()

    widened = 0
    for node in list(graph.node):
        zeros = producer.get(node.input[1]) if node.op_type == "Concat" and len(node.input) == 2 else None
        if zeros is None or zeros.op_type != "ConstantOfShape":
            continue
        axis = next(helper.get_attribute_value(a) for a in node.attribute if a.name == "axis")
        pad = numpy_helper.to_array(inits[zeros.input[0]])
        cin = shapes[node.input[0]][1]
        if axis != 1 or len(pad) != 4 or zeros.attribute and any(
                numpy_helper.to_array(a.t).any() for a in zeros.attribute if a.name == "value"):
            sys.exit(f"face_graph: {node.name} is not a widening by zero channels")
        weight = np.zeros((cin + int(pad[1]), cin, 1, 1), np.float32)
        weight[np.arange(cin), np.arange(cin), 0, 0] = 1
        weight_name = node.output[0] + "/identity"
        graph.initializer.append(numpy_helper.from_array(weight, weight_name))
        at = list(graph.node).index(node)
        graph.node.remove(node)
        graph.node.insert(at, helper.make_node("Conv", [node.input[0], weight_name], list(node.output),
                                               name=node.output[0] + "/widen"))
        graph.node.remove(zeros)
        gone.update(zeros.output)
        widened += 1

    source = graph.input[0]
    turns = [n for n in graph.node if n.op_type == "Transpose" and list(n.input) == [source.name]]
    perm = [helper.get_attribute_value(a) for a in turns[0].attribute if a.name == "perm"] if turns else []
    if widened != 2 or len(turns) != 1 or perm != [[0, 3, 1, 2]]:
        sys.exit(f"face_graph: expected 2 widenings and one NHWC input, found {widened} and {len(turns)}")
    dims = source.type.tensor_type.shape.dim
    n, h, w, c = (d.dim_value for d in dims)
    for d, v in zip(dims, (n, c, h, w)):
        d.dim_value = v
    for node in graph.node:
        for k, name in enumerate(node.input):
            if name == turns[0].output[0]:
                node.input[k] = source.name
    graph.node.remove(turns[0])
    gone.update(turns[0].output)

    kept = [v for v in graph.value_info if v.name not in gone]
    del graph.value_info[:]
    graph.value_info.extend(kept)
    onnx.checker.check_model(model)
    return model


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    onnx.save(rewrite(onnx.load(sys.argv[1])), sys.argv[2])
